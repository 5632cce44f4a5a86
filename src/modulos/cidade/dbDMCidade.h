#pragma once
// TDMCidade: the city module's queries, on the application's connection.
// Created on first use (cFuncoesModuloCidade::CriarDM) and kept in the
// global DMCidade while the connection module lives.
#include "componentes/fontedados.h"
#include "plataforma/consulta.h"

#include <QObject>

class TDMCidade : public QObject {
    Q_OBJECT
public:
    explicit TDMCidade(QObject* owner = nullptr);
    ~TDMCidade() override;

    // Grid of the list form.
    TConsulta* QListaCidade;
    TFonteDados* DSListaCidade;
    // The edited city (parameter codcidade).
    TConsulta* TabCidade;
    // Grid of the search form (client filter without regard to case).
    TConsulta* QPesquisaCidade;
    // City lookups of other forms: "name - UF", in order of name and state.
    TConsulta* QListaLoockupCidade;
    TFonteDados* DSListaLoockupCidade;
    // Grid of the history browser.
    TConsulta* QHistoricoRegistroCidade;
};

extern TDMCidade* DMCidade;

// The select of the list, edit and search queries.
extern const char* const SelectCidade;
