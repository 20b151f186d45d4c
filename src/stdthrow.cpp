// How the standard library's containers report a misuse (a string longer than max_size, substr past
// the end): libstdc++ calls one of its std::__throw_* functions, which throws std::length_error,
// std::out_of_range and the like.
//
// Those exception classes keep their message in a reference-counted string of the old ABI, so the
// one archive member that defines the __throw_* functions brings that whole string class, its
// stdexcept twins and std::random_device with it (about 55 KB of the release). Here the same
// functions throw one small class of ours instead, derived from std::exception, with the same
// message (out_of_range's numbers filled in): the program catches these only as std::exception and
// shows what(), so nothing it does changes. Defining every function of that member keeps the
// member itself out; a missing one would be a duplicate-symbol error at link time, not a silent
// change.
#include <cstdlib>  // first: it tells which standard library this is

#if defined(__GLIBCXX__)
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <exception>
#include <new>
#include <typeinfo>

namespace {

class LibraryError : public std::exception {
 public:
  explicit LibraryError(const char* message) { Append(message, std::strlen(message)); }
  // The message as libstdc++'s own formatter makes it: only %s, %zu, %lu and %% occur in it.
  LibraryError(const char* format, va_list args) {
    for (const char* p = format; *p; ++p) {
      if (*p != '%') {
        Append(p, 1);
        continue;
      }
      ++p;
      if (*p == 's') {
        const char* s = va_arg(args, const char*);
        Append(s, std::strlen(s));
      } else if (*p == 'z' && p[1] == 'u') {
        ++p;
        AppendNumber(va_arg(args, std::size_t));
      } else if (*p == 'l' && p[1] == 'u') {
        ++p;
        AppendNumber(va_arg(args, unsigned long));
      } else if (*p == '%') {
        Append(p, 1);
      } else {
        break;  // nothing libstdc++ writes
      }
    }
  }
  const char* what() const noexcept override { return text_; }

 private:
  void Append(const char* s, std::size_t n) {
    while (n-- && length_ + 1 < sizeof text_) text_[length_++] = *s++;
    text_[length_] = '\0';
  }
  void AppendNumber(unsigned long long value) {
    char digits[20];
    std::size_t n = 0;
    do {
      digits[sizeof digits - ++n] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value);
    Append(digits + sizeof digits - n, n);
  }

  char text_[256] = {};
  std::size_t length_ = 0;
};

}  // namespace

namespace std {
void __throw_bad_alloc() { throw std::bad_alloc(); }
void __throw_bad_array_new_length() { throw std::bad_array_new_length(); }
void __throw_bad_cast() { throw std::bad_cast(); }
void __throw_bad_typeid() { throw std::bad_typeid(); }
void __throw_bad_exception() { throw std::bad_exception(); }
void __throw_logic_error(const char* s) { throw LibraryError(s); }
void __throw_domain_error(const char* s) { throw LibraryError(s); }
void __throw_invalid_argument(const char* s) { throw LibraryError(s); }
void __throw_length_error(const char* s) { throw LibraryError(s); }
void __throw_out_of_range(const char* s) { throw LibraryError(s); }
void __throw_runtime_error(const char* s) { throw LibraryError(s); }
void __throw_range_error(const char* s) { throw LibraryError(s); }
void __throw_overflow_error(const char* s) { throw LibraryError(s); }
void __throw_underflow_error(const char* s) { throw LibraryError(s); }
void __throw_out_of_range_fmt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LibraryError error(format, args);
  va_end(args);
  throw error;
}
}  // namespace std
#endif
