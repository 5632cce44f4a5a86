#pragma once
// The entity writer and reader of the JSON layer, over the entity description
// tables (orm/rtti.h). The text is the contract with the family's peers:
//
//  - an entity is "{" + "name":value for each property in declaration order +
//    "}"; the name is the property's logical column name (the AliasCampo
//    alias, else the PostgreSQL column, lower case; a property without Campo
//    keeps its own name);
//  - the members of the outermost object follow each other with "," alone;
//    inside nested objects and lists members and items are separated by ", ";
//  - integers in decimal; doubles with up to 15 significant digits and ".";
//    Currency exactly; Booleans true/false; dates, times and date-times as
//    "yyyy-mm-dd[ hh:nn:ss]" strings (a zero plain date as the string
//    "null"); strings with the escapes of jsonbrutils.h; an absent nested
//    object or list, an empty Nullable and a Null Variant as null; byte
//    arrays as [1, 2, 255]; TBlob as its Base64 text (with CR LF line
//    breaks, escaped), always a string.
//  - Values without a JSON form are refused, not written: a not-a-number or
//    infinite double, a date outside the years 1 to 9999 (or not a number).
//    The writer raises "Erro no GetValue() da propriedade [Name]" CR LF +
//    the cause.
//  - As the entities write themselves (the facade, TJsonBr), a zero date and
//    a string whose whole value is the word null (any letter case) are a bare
//    null, at every depth; a TBlob's text stays a string.
//
// Reading fills existing objects: members are matched to properties by
// logical name ignoring letter case, unknown members are ignored, a repeated
// member is applied each time (the last wins). Nested objects and lists are
// filled only when the object already holds them. A failure (malformed JSON,
// a value a property cannot take) raises and leaves the object unchanged:
// "Erro no SetValue() da propriedade [Name]" CR LF + the cause, or the
// reader's EJsonBrException with the position.
#include "orm/clEntidade.h"
#include "orm/json/jsonbrdados.h"
#include "orm/json/jsonbrutils.h"
#include "plataforma/variante.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class TJsonBrObject {
public:
    // The entity's JSON text (null when absent); with `AStoreClassName` a
    // first member "ClassName" holds the class name. Errors while reading a
    // property raise "Erro no GetValue() da propriedade [Name]" CR LF + cause.
    static QString ObjectToJson(const TclEntidade* AObject, bool AStoreClassName = false);
    // "[" + ObjectToJson of each entity joined by ", " + "]".
    static QString ObjectToJson(const TListaEntidades& AObjectList, bool AStoreClassName = false);
    // The same with the facade's null rule (see above).
    static QString ObjectToJsonFachada(const TclEntidade* AObject, bool AStoreClassName = false);
    static QString ObjectToJsonFachada(const TListaEntidades& AObjectList, bool AStoreClassName = false);

    // Fills the object from the text: true when the text is an object (or,
    // for a list, an array) and the object was filled; false for an absent
    // object or a text of another kind (nothing changes).
    static bool JsonToObject(TclEntidade* AObject, QStringView AJson);
    // Clears the list and fills it with one new entry per element of an array
    // text.
    static bool JsonToObject(TListaEntidades& AList, QStringView AJson);
    // A new list of new T, one per element of an array text; nullptr for a
    // text of another kind or when an element is no object.
    template <class T>
    static std::unique_ptr<TObjectList<T>> JsonToObjectList(QStringView AJson) {
        auto lista = std::make_unique<TObjectList<T>>();
        if (!JsonToObjectListEm(*lista, AJson)) return nullptr;
        return lista;
    }

    static QString StringToJson(QStringView AText) { return JsonTexto(AText); }
    // Value text of a Variant: Null and Empty null, dates as quoted ISO text
    // (null for 0), Booleans, integers, doubles (15 digits), Currency exactly,
    // strings escaped.
    static QString ValueToJson(const Variant& AValue);
    static QString DynArrayStringToJson(const QStringList& AValue);
    static QString DynArrayIntegerToJson(const QList<qint32>& AValue);
    static QString DynArrayDoubleToJson(const QList<double>& AValue);
    // The value of a JSON text: a document, or a plain value for a scalar.
    static TJsonValor JsonVariant(QStringView AJson) { return LeValorJson(AJson); }
    // An array document over the values.
    static TJsonValor JsonVariant(std::vector<TJsonValor> AValues);

    // Fills the object from a parsed document (all or nothing); false when the
    // document is not of the object's kind.
    static bool ToObject(const TJsonData& ADoc, TclEntidade& AObject);

private:
    static bool JsonToObjectListEm(TListaEntidades& lista, QStringView json);
};

// Facade through which the program writes and reads entities.
class TJsonBr {
public:
    static QString ObjectToJsonString(const TclEntidade* AObject, bool AStoreClassName = false) {
        return TJsonBrObject::ObjectToJsonFachada(AObject, AStoreClassName);
    }
    static QString ObjectListToJsonString(const TListaEntidades& AObjectList, bool AStoreClassName = false) {
        return TJsonBrObject::ObjectToJsonFachada(AObjectList, AStoreClassName);
    }
    static void JsonToObject(const QString& AJson, TclEntidade* AObject) {
        TJsonBrObject::JsonToObject(AObject, AJson);
    }
    template <class T>
    static std::unique_ptr<TObjectList<T>> JsonToObjectList(const QString& AJson) {
        return TJsonBrObject::JsonToObjectList<T>(AJson);
    }
};
