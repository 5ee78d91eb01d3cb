// Debian's Boost 1.81 has no compiled Boost.JSON or Boost.URL: their sources are built
// once here and exported from libglim for every user of the library.
#include <boost/json/src.hpp>
#include <boost/url/src.hpp>
