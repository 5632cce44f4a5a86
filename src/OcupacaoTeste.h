#pragma once
// Test hook of the shipped program, driven by the environment variable
// PAVIK_TESTE_JANELA (main.cpp): the end-to-end tests use it to keep the
// main window's thread busy while they present cards, or to close the
// program through its own menu.
#include <QString>

class TFPrincipal;

// Test hook (PAVIK_TESTE_JANELA): keeps the window's thread busy on request,
// so that the end-to-end tests can present cards meanwhile. Watches `pasta`
// for the file "pedido", whose text names the work and how many times:
//   "cidade N"     opens the city list from the menu and closes it once shown
//   "relatorio N"  lays out a report of 10,000 rows and prints it to PDF
//   "sugestao N"   sends a suggestion from its form ("Contato") and closes it
//   "sair"         closes the program from the menu ("Sair", answered "Sim"),
//                  writing the file "saindo" just before
// and writes the file "feito" (the milliseconds the window was busy) when
// done.
void InstalaOcupacaoTeste(TFPrincipal* janela, const QString& pasta);
