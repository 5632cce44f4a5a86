#pragma once
// TDMRegime_Tributario: the tax-regime module's queries, on the
// application's connection. Created on first use
// (cFuncoesModuloRegime_Tributario::CriarDM) and kept in the global
// DMRegime_Tributario while the connection module lives.
#include "componentes/fontedados.h"
#include "plataforma/consulta.h"

#include <QObject>

class TDMRegime_Tributario : public QObject {
    Q_OBJECT
public:
    explicit TDMRegime_Tributario(QObject* owner = nullptr);
    ~TDMRegime_Tributario() override;

    // The edited regime (parameter codregime).
    TConsulta* TabRegime_Tributario;
    // Grid of the search form (client filter without regard to case).
    TConsulta* QPesquisaRegime_Tributario;
    // Tax-regime lookups of other forms (sorted by name on the client).
    TConsulta* QListaLoockupRegime_Tributario;
    TFonteDados* DSListaLoockupRegime_Tributario;
};

extern TDMRegime_Tributario* DMRegime_Tributario;

// The select of the edit and search queries.
extern const char* const SelectRegime_Tributario;
