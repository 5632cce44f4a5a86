#pragma once
// Envelope of one page of a synchronisation download: the rows of entity
// class T changed after DataInicio, 300 to a page, with the paging figures.
// The data-access object's FindUpdate fills it.
#include "orm/clEntidade.h"
#include "plataforma/datahora.h"

#include <memory>

template <class T>
class TAtualizacaoApp {
public:
    TDateTime DataInicio;  // changes after this moment; 0 = all rows
    TDateTime MaxDate;     // newest change time, set with page 1
    qint32 Pagina = 0;     // from 1
    qint32 Empresa_id = 0;
    std::unique_ptr<TObjectList<T>> Dados;  // the page's entities (owned)
    qint32 QtdPagina = 0;
    qint32 QtdRegistros = 0;
};
