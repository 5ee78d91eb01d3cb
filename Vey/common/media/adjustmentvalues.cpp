#include "common/media/adjustmentvalues.h"

#include "moc_adjustmentvalues.cpp"
