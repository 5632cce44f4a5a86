#pragma once
// Wires what every list's "Relatório" (F7) and "Contato" open: the module's
// report list and the suggestion e-mail form. Called once by the main window
// (and by tests that drive lists).
void InstalaAcoesListas();
