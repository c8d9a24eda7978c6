// Must compile: the models layer sees the protocol layer below it.
#include "protocol/uConvert.h"
