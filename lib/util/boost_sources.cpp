// Debian's Boost 1.81 has no compiled Boost.JSON or Boost.URL: their sources are built
// here, into a static library of their own (see lib/CMakeLists.txt).
#include <boost/json/src.hpp>
#include <boost/url/src.hpp>
