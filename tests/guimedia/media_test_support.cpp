#include "media_test_support.h"

#include "moc_media_test_support.cpp"
