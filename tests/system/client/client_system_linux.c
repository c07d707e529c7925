#define _POSIX_C_SOURCE 200809L

#include "client_system.h"

#include <dirent.h>
#include <dlfcn.h>
#include <time.h>

void* Client_Load(const char* path)
{
    return dlopen(path, RTLD_NOW);
}

void* Client_Find(void* library, const char* name)
{
    return dlsym(library, name);
}

int Client_Unload(void* library, const char* path)
{
    return dlclose(library) == 0 && !dlopen(path, RTLD_NOW | RTLD_NOLOAD);
}

void Client_Sleep(int milliseconds)
{
    const struct timespec time = {0, milliseconds * 1000000L};
    nanosleep(&time, NULL);
}

int Client_CountThreads(void)
{
    DIR* const tasks = opendir("/proc/self/task");
    int count = 0;
    while (readdir(tasks))
        ++count;
    closedir(tasks);
    return count;
}

void Client_CallWithStackOffset(void (*function)(void), int offset)
{
    (void)offset;
    function();
}
