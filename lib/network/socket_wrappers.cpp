/*
 * Defines the destructors of the two socket wrapper interfaces in a single translation unit.
 */
#include "glimvane/network/receiving_socket_wrapper.h"
#include "glimvane/network/sending_socket_wrapper.h"

namespace tessarine {

ISendingSocketWrapper::~ISendingSocketWrapper() = default;
IReceivingSocketWrapper::~IReceivingSocketWrapper() = default;

} // namespace tessarine
