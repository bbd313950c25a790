// Qt is not built with ThreadSanitizer, so its own locks are invisible to it: the memory
// functions Qt calls on its internal helper threads (it paints large widgets with several)
// look like races. Those calls are left out; our code is instrumented and still checked
// wherever it touches shared data. Only a ThreadSanitizer build asks for this.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libQt6Core.so.6\n"
         "called_from_lib:libQt6Gui.so.6\n";
}
