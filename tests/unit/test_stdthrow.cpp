// The standard library's misuse errors as the program raises them (src/stdthrow.cpp, linked into
// these tests as into the program): a std::exception with libstdc++'s own message, numbers filled in.
#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

TEST(LibraryErrors, CarryTheLibrarysMessageWithItsNumbers) {
  const std::wstring text = L"abc";
  std::string substr, at, length;
  try {
    (void)text.substr(5);
  } catch (const std::exception& e) {
    substr = e.what();
  }
  try {
    (void)std::vector<int>(2).at(7);
  } catch (const std::exception& e) {
    at = e.what();
  }
  try {
    std::wstring huge;
    huge.reserve(huge.max_size() + 1);
  } catch (const std::exception& e) {
    length = e.what();
  }
#if defined(__GLIBCXX__)
  EXPECT_EQ("basic_string::substr: __pos (which is 5) > this->size() (which is 3)", substr);
  EXPECT_EQ("vector::_M_range_check: __n (which is 7) >= this->size() (which is 2)", at);
  EXPECT_EQ("basic_string::_M_create", length);
#else
  EXPECT_FALSE(substr.empty());
  EXPECT_FALSE(at.empty());
  EXPECT_FALSE(length.empty());
#endif
}
