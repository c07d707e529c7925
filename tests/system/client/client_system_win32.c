#include "client_system.h"

#include <string.h>
#include <windows.h>

#include <tlhelp32.h>

void* Client_Load(const char* path)
{
    return LoadLibraryA(path);
}

void* Client_Find(void* library, const char* name)
{
    const FARPROC function = GetProcAddress(library, name);
    void* address;
    memcpy(&address, &function, sizeof address);
    return address;
}

int Client_Unload(void* library, const char* path)
{
    return FreeLibrary(library) && !GetModuleHandleA(path);
}

void Client_Sleep(int milliseconds)
{
    Sleep(milliseconds);
}

int Client_CountThreads(void)
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 thread = {sizeof thread};
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &thread); more; more = Thread32Next(snapshot, &thread))
        count += thread.th32OwnerProcessID == GetCurrentProcessId();
    CloseHandle(snapshot);
    return count;
}

void Client_CallWithStackOffset(void (*function)(void), int offset)
{
#ifdef _WIN64
    (void)offset;
    function();
#else
    __asm__ volatile("movl %%esp, %%esi; andl $-16, %%esp; subl %1, %%esp; call *%0; movl %%esi, %%esp"
                     : "+a"(function), "+c"(offset)
                     :
                     : "edx", "esi", "memory", "cc");
#endif
}
