#pragma once
// The JSON layer of the mapping layer: entities to JSON text and back
// (jsonbrbuilders.h), its document and reader (jsonbrdados.h), its texts of
// strings and numbers (jsonbrutils.h).
//
// The layer is built after the mapping folder, so the entities and the
// data-access object reach it through operations it registers: the program
// and the tests call IniciaCamadaJson() once at start-up.
#include "orm/json/jsonbrbuilders.h"
#include "orm/json/jsonbrdados.h"
#include "orm/json/jsonbrutils.h"

// Registers the layer's writers and reader with the entities and the
// data-access object (clEntidade.h). Calling it again does no harm.
void IniciaCamadaJson();
