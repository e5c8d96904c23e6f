// Run when the build is configured: exits with 0 when this process could enter a network namespace
// of its own, else prints why not and exits with 1.
#include "tests/support/network_namespace.h"

#include <iostream>

int main() {
    const std::string error = testsupport::enterPrivateNetworkNamespace(false);
    if (!error.empty()) {
        std::cout << error;
        return 1;
    }
    return 0;
}
