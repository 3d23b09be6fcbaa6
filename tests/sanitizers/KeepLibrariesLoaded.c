/* Preloaded into the sanitized test programs (and the programs they start) by
 * scripts/test: dlclose does nothing, so every shared library stays mapped until the
 * process ends. LeakSanitizer looks for leaks at exit; memory that an unloaded library
 * (Mesa's drivers, which SDL unloads with its GL library) still pointed to from its own
 * globals would otherwise be reported as leaked, from an "<unknown module>" that no
 * suppression can name. */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
