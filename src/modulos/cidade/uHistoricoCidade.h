#pragma once
// TFHistoricoCidade: the history browser of the city module ("Histórico
// Cidade") over DMCidade's history query.
#include "formularios/historicopadrao.h"

class TFHistoricoCidade : public TFHistoricoPadrao {
    Q_OBJECT
public:
    explicit TFHistoricoCidade(QWidget* parent = nullptr);
};

extern TFHistoricoCidade* FHistoricoCidade;
