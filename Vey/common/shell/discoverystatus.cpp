#include "common/shell/discoverystatus.h"

#include "moc_discoverystatus.cpp"
