// A loadable module without the settings dialog's entry point: what a settings mode
// must refuse with one line.
extern "C" __attribute__((visibility("default"))) int lumo_test_module_without_entry_point() { return 1; }
