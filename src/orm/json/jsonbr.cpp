/*
 * Adapts the TJsonBrObject writers and reader to the plain function types of TServicosJson and
 * registers them through DefineServicosJson; the fachada flag picks the facade writer.
 */
#include "orm/json/jsonbr.h"

namespace {
QString escreve(const TclEntidade& e, bool fachada) {
    return fachada ? TJsonBrObject::ObjectToJsonFachada(&e) : TJsonBrObject::ObjectToJson(&e);
}
QString escreveLista(const TListaEntidades& l, bool fachada) {
    return fachada ? TJsonBrObject::ObjectToJsonFachada(l) : TJsonBrObject::ObjectToJson(l);
}
void le(const QString& json, TclEntidade& e) { TJsonBrObject::JsonToObject(&e, json); }
}  // namespace

void IniciaCamadaJson() {
    TServicosJson s;
    s.Escreve = &escreve;
    s.EscreveLista = &escreveLista;
    s.Le = &le;
    DefineServicosJson(s);
}
