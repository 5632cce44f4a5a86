#pragma once
// Envelope of one page of a synchronisation download: the rows of entity
// class T changed after DataInicio, 300 to a page, with the paging figures.
// The data-access object's FindUpdate fills it; it reads itself from the
// request's "atualizacao" parameter and writes itself like an entity:
//
//   {"datainicio":"2024-01-01 05:01:00","maxdate":"2024-01-01 05:01:00","pagina":1,
//    "empresa_id":0,"dados":[{"codmesa":1, "nome":"1", ...}, ...],"qtdpagina":2,
//    "qtdregistros":301}
//
// A new envelope has no list (Dados empty, written null) until FindUpdate
// gives it one; reading JSON never creates the list, so "dados" is ignored
// by an envelope without one.
#include "orm/clAtributo.h"
#include "orm/clEntidade.h"
#include "plataforma/datahora.h"
#include "plataforma/excecao.h"

#include <QList>
#include <QString>
#include <memory>
#include <utility>

// The request's parameters (name and text value), as the service receives
// them. Names are compared without regard to letter case.
class TParametrosRequisicao {
public:
    TParametrosRequisicao() = default;
    TParametrosRequisicao(std::initializer_list<std::pair<QString, QString>> itens) : itens_(itens) {}
    void Adiciona(const QString& nome, const QString& valor) { itens_.append({nome, valor}); }
    // The first parameter of that name; nullptr when there is none.
    const QString* Valor(const QString& nome) const {
        for (const auto& i : itens_)
            if (i.first.compare(nome, Qt::CaseInsensitive) == 0) return &i.second;
        return nullptr;
    }

private:
    QList<std::pair<QString, QString>> itens_;
};

template <class T>
class TAtualizacaoApp : public TclEntidade {
public:
    TDateTime DataInicio;  // changes after this moment; 0 = all rows
    TDateTime MaxDate;     // newest change time, set with page 1
    qint32 Pagina = 0;     // from 1
    qint32 Empresa_id = 0;
    std::shared_ptr<TObjectList<T>> Dados;  // the page's entities (owned)
    qint32 QtdPagina = 0;
    qint32 QtdRegistros = 0;

    // A new envelope filled from the JSON text of the parameter "atualizacao"
    // (its errors pass on; no such parameter raises), with Empresa_id set to
    // `_Empresa_id` whatever the text said.
    static std::unique_ptr<TAtualizacaoApp> Parse(const TParametrosRequisicao& Params, qint32 _Empresa_id) {
        const QString* json = Params.Valor(QStringLiteral("atualizacao"));
        if (!json) throw Exception(QStringLiteral("A requisição não tem o parâmetro \"atualizacao\"."));
        auto r = std::make_unique<TAtualizacaoApp>();
        r->TclEntidade::Parse(*json);
        r->Empresa_id = _Empresa_id;
        return r;
    }
    using TclEntidade::Parse;

    static const TInfoClasse& Info() {
        using C = TAtualizacaoApp<T>;
        static const TInfoClasse info =
            TDescreve<C>(QStringLiteral("TAtualizacaoApp<%1>").arg(T::Info().Nome()))
                .Prop("DataInicio", &C::DataInicio, Campo("dataInicio", "dataInicio"))
                .Prop("MaxDate", &C::MaxDate, Campo("maxdate", "maxdate"))
                .Prop("Pagina", &C::Pagina, Campo("pagina", "pagina"))
                .Prop("Empresa_id", &C::Empresa_id, Campo("empresa_id", "empresa_id"))
                .Prop("Dados", &C::Dados, Campo("dados", "dados"))
                .Prop("QtdPagina", &C::QtdPagina, Campo("qtdpagina", "qtdpagina"))
                .Prop("QtdRegistros", &C::QtdRegistros, Campo("qtdregistros", "qtdregistros"));
        return info;
    }
    const TInfoClasse& ClasseInfo() const override { return Info(); }
};
