#pragma once
// Demo hook: scripts/demo asks the running program (through a file in a
// folder it names) to open the city list from the main window's menu, and
// the program saves pictures of the list and of the city edit form into
// that folder, so that a person can see the forms without a display.
#include <QString>

class TFPrincipal;

// Watches `pasta` for the file "abrir_cidade"; when it appears the city list
// is opened, pictured (cidade_lista.png), the first city is opened for
// editing and pictured (cidade_cadastro.png), the city search form is
// pictured with a live search (cidade_pesquisa.png), a text filter dialog
// (filtro_texto.png) and that filter applied (cidade_pesquisa_filtro.png),
// the first report of the city
// list is opened in the designer and pictured (relatorio_cadastro.png), and
// the issuing-company form is opened and pictured (emitente.png); every
// form is closed again and the file "pronto" marks the end.
void InstalaDemoTelas(TFPrincipal* janela, const QString& pasta);

// Test hook (PAVIK_TESTE_JANELA): keeps the window's thread busy on request,
// so that the end-to-end tests can present cards meanwhile. Watches `pasta`
// for the file "pedido", whose text names the work and how many times:
//   "cidade N"     opens the city list from the menu and closes it once shown
//   "relatorio N"  lays out a report of 10,000 rows and prints it to PDF
//   "sugestao N"   sends a suggestion from its form ("Contato") and closes it
// and writes the file "feito" (the milliseconds the window was busy) when
// done.
void InstalaOcupacaoTeste(TFPrincipal* janela, const QString& pasta);
