// A tiny program of the family for the update tests: it stands for the
// updater "PavikAtualizacao". When started it writes "iniciado.txt" into its
// own folder, so a test can see that it ran.
#include <cstdio>
#include <string>

int main(int, char** argv) {
    std::string caminho = argv[0];
    const auto barra = caminho.find_last_of('/');
    const std::string pasta = barra == std::string::npos ? std::string(".") : caminho.substr(0, barra);
    if (FILE* f = std::fopen((pasta + "/iniciado.txt").c_str(), "w")) {
        std::fputs("iniciado\n", f);
        std::fclose(f);
    }
    return 0;
}
