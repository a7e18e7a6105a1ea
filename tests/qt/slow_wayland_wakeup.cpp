// Preloaded into a test program, this lets each of Qt's Wayland event threads run again only
// 30 ms after a condition wait wakes it, as on a machine under load: it widens the moment in
// which Qt 6.4's client, disconnecting, can stop an event thread with a read still prepared.
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <cstring>

extern "C" int pthread_cond_wait(pthread_cond_t *condition, pthread_mutex_t *mutex)
{
    using Wait = int (*)(pthread_cond_t *, pthread_mutex_t *);
    static const auto wait =
        reinterpret_cast<Wait>(dlvsym(RTLD_NEXT, "pthread_cond_wait", "GLIBC_2.3.2"));
    const int result = wait(condition, mutex);
    char name[16] = "";
    pthread_getname_np(pthread_self(), name, sizeof name);
    // Qt names them WaylandEventThread; the kernel keeps 15 characters.
    if (std::strncmp(name, "WaylandEventThr", 15) == 0) {
        pthread_mutex_unlock(mutex);
        usleep(30000);
        pthread_mutex_lock(mutex);
    }
    return result;
}
