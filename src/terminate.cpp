// What happens when an exception is left uncaught where nothing can catch it (a destructor, a
// noexcept function): the process ends at once, as it would anyway.
//
// libstdc++'s default handler prints the exception's demangled type name first, to a console a GUI
// program does not have; replacing it keeps the name demangler (about 46 KB) out of the executable.
#include <cstdlib>  // first: it tells which standard library this is

#if defined(__GLIBCXX__)
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
#endif
