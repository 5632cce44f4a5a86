// Built with what the plataforma library sees and nothing else: the data
// modules are a folder below it, so this include must not compile.
#include "dados/UDM1.h"
