// Boost.URL's sources (Boost.JSON's are in a unit of their own, so that the two compile side
// by side).
#include <boost/url/src.hpp>
