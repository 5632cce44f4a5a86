-- Accent-insensitive comparison helper used by the search conditions: each
-- accented letter becomes its plain letter. The script is plain ASCII, the
-- accented letters made from their code points when it runs, so that it runs
-- on a database of any encoding: a letter the database cannot hold (a LATIN1
-- database has no a with macron) is left out, as no text there can carry it.
do $cria_remove_acento$
declare
  -- code points of the accented letters, and the plain letter of each
  com_acento constant int[] := array[
    225, 224, 226, 227, 228, 229, 257, 233, 232, 234, 235, 275, 237, 236, 238, 239, 299, 243, 242,
    244, 245, 246, 248, 333, 250, 249, 251, 252, 363, 231, 241, 253, 255, 193, 192, 194, 195, 196,
    197, 256, 201, 200, 202, 203, 274, 205, 204, 206, 207, 298, 211, 210, 212, 213, 214, 216, 332,
    218, 217, 219, 220, 362, 199, 209, 221];
  sem_acento constant text := 'aaaaaaaeeeeeiiiiiooooooouuuuucnyyAAAAAAAEEEEEIIIIIOOOOOOOUUUUUCNY';
  de text := '';
  para text := '';
begin
  for i in 1 .. array_length(com_acento, 1) loop
    begin
      -- the letter's two UTF-8 bytes (every code point here is below 2048),
      -- converted into the database's encoding
      de := de || convert_from(decode(to_hex(49280 + ((com_acento[i] >> 6) << 8) + (com_acento[i] & 63)), 'hex'),
                               'UTF8');
      para := para || substr(sem_acento, i, 1);
    exception when untranslatable_character then
      null;
    end;
  end loop;
  execute format('create or replace function remove_acento(texto text) returns text as %L '
                 'language plpgsql immutable',
                 format('begin return translate(texto, %L, %L); end;', de, para));
end
$cria_remove_acento$;
