#include "common/session/connectionstatus.h"

#include "moc_connectionstatus.cpp"
