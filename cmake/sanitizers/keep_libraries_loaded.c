/* Sanitizer builds only: libraries are never unloaded. Display drivers (the GL driver that X
 * loads, the X extensions SDL opens) are closed at exit while their globals still point at what
 * they allocated; once unmapped, LeakSanitizer reports those blocks as leaks of an "unknown
 * module" that no suppression can name. Kept loaded, their memory stays reachable and every
 * leak that remains is a real one. */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
