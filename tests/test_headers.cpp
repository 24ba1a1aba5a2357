// The translation unit of stackfort_test_headers, which exists for its precompiled gtest and gmock headers
// (tests/CMakeLists.txt); it holds no code.
