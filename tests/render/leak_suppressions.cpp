// The device-font fallback asks fontconfig for a font once; fontconfig keeps
// what it loaded for the life of the process, which the leak checker would
// report at exit. Only the programs that draw text (render and desktop
// tests) link this, so only their checkers are told.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
