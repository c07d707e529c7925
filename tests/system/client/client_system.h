/* What the C client needs of the operating system. */
#ifndef CLIENT_SYSTEM_H
#define CLIENT_SYSTEM_H

void* Client_Load(const char* path);
void* Client_Find(void* library, const char* name);

/* 1 when the library is really gone from the process. */
int Client_Unload(void* library, const char* path);

void Client_Sleep(int milliseconds);
int Client_CountThreads(void);

/* On 32-bit Windows, calls with a stack that is this many bytes off a 16-byte boundary; elsewhere just calls. */
void Client_CallWithStackOffset(void (*function)(void), int offset);

#endif
