-- Accent-insensitive comparison helper used by the search conditions.
create or replace function remove_acento(texto text) returns text as $remove_acento$
begin
  return translate(texto,
    'áàâãäåāéèêëēíìîïīóòôõöøōúùûüūçñýÿÁÀÂÃÄÅĀÉÈÊËĒÍÌÎÏĪÓÒÔÕÖØŌÚÙÛÜŪÇÑÝ',
    'aaaaaaaeeeeeiiiiiooooooouuuuucnyyAAAAAAAEEEEEIIIIIOOOOOOOUUUUUCNY');
end;
$remove_acento$ language plpgsql immutable;
