# One target that carries the compiler settings every Orvane target shares.
add_library(orvane_settings INTERFACE)
target_compile_features(orvane_settings INTERFACE cxx_std_20)
target_compile_definitions(orvane_settings INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
  QT_USE_QSTRINGBUILDER QT_NO_KEYWORDS)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(orvane_settings INTERFACE -Wall -Wextra -Wno-unused-parameter)
elseif(MSVC)
  target_compile_options(orvane_settings INTERFACE /W4 /utf-8)
endif()

option(ORVANE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ORVANE_SANITIZE)
  target_compile_options(orvane_settings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(orvane_settings INTERFACE -fsanitize=address,undefined)
endif()
