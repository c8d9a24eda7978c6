// Must not compile: the models layer cannot see the instruments above it.
#include "instruments/uPXControls.h"
