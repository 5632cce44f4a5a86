#pragma once
// A stand-in for the link's owner in the link tests: it keeps the status
// lines and the card codes it was asked about, and decides by `decisao`.
#include "catraca/clientegprs.h"

#include <QString>
#include <QStringList>

#include <functional>

class DonoFalso : public IDonoLink {
public:
    QStringList status;
    QStringList codigos;
    std::function<bool(const QString&)> decisao = [](const QString&) { return true; };

    void AdicionaStatus(const QString& linha) override { status << linha; }
    bool MesaLivre(const QString& codigo, const TPrazoCartao&) override {
        codigos << codigo;
        return decisao(codigo);
    }
};
