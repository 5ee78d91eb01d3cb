// Debian's Boost 1.81 has no compiled Boost.JSON or Boost.URL: their sources are built here,
// each in a unit of its own so that the two compile side by side.
#include <boost/json/src.hpp>
