// The device-font fallback asks fontconfig for a font once; fontconfig keeps
// what it loaded for the life of the process, which the leak checker would
// report at exit. Only this program's checker is told.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
