#pragma once
// The two places where the login hands over to the update machinery.

// Login shown: when the update service knows a newer version of this
// program, fetch or start the separate updater. The login goes on either way.
void VerificaAtualizacaoNoLogin();

// The update entry with the migration-only arguments (version 0, program
// check skipped, migrations run, executable store off) on the application's
// connection as it is now.
void ExecutaMigracoes();
