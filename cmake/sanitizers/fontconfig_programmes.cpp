// Linked into the programs of a tree built with AddressSanitizer (the test
// tree) only. A program started by hand there reads the system's font
// configuration, which fontconfig parses and caches once and keeps for the
// life of the process (see lsan-fontconfig-systeme.supp): named here, by
// the library, so that a run that went well does not end on a leak report.
// The tests' own processes keep their suppression files.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
