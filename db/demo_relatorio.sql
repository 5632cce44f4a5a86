-- A saved report over the city list for scripts/demo: more cities (two
-- abroad), the report with its columns (a yes/no column, two calculated
-- ones, one of them money with a negative total, one total), a filter with
-- a default value and a sort column.

-- Only cities the demo does not have yet (by IBGE code).
INSERT INTO cidade (nomecidade, uf, codigomunicipio)
SELECT n.nomecidade, n.uf, n.codigomunicipio FROM (VALUES
  ('SAO PAULO', 'SP', 3550308), ('RIO DE JANEIRO', 'RJ', 3304557), ('BELO HORIZONTE', 'MG', 3106200),
  ('CURITIBA', 'PR', 4106902), ('PORTO ALEGRE', 'RS', 4314902), ('SALVADOR', 'BA', 2927408),
  ('FORTALEZA', 'CE', 2304400), ('RECIFE', 'PE', 2611606), ('MANAUS', 'AM', 1302603),
  ('BELEM', 'PA', 1501402), ('GOIANIA', 'GO', 5208707), ('BRASILIA', 'DF', 5300108),
  ('FLORIANOPOLIS', 'SC', 4205407), ('VITORIA', 'ES', 3205309), ('NATAL', 'RN', 2408102),
  ('JOAO PESSOA', 'PB', 2507507), ('MACEIO', 'AL', 2704302), ('ARACAJU', 'SE', 2800308),
  ('TERESINA', 'PI', 2211001), ('SAO LUIS', 'MA', 2111300), ('CUIABA', 'MT', 5103403),
  ('CAMPO GRANDE', 'MS', 5002704), ('PALMAS', 'TO', 1721000), ('PORTO VELHO', 'RO', 1100205),
  ('RIO BRANCO', 'AC', 1200401), ('MACAPA', 'AP', 1600303), ('BOA VISTA', 'RR', 1400100),
  ('LONDRINA', 'PR', 4113700), ('JUIZ DE FORA', 'MG', 3136702), ('CAMPINAS', 'SP', 3509502)
) AS n (nomecidade, uf, codigomunicipio)
WHERE NOT EXISTS (SELECT 1 FROM cidade c WHERE c.codigomunicipio = n.codigomunicipio);
INSERT INTO cidade (nomecidade, uf, codigomunicipio, exterior)
SELECT n.nomecidade, 'EX', n.codigomunicipio, true FROM (VALUES
  ('BUENOS AIRES', 9900001), ('MONTEVIDEU', 9900002)
) AS n (nomecidade, codigomunicipio)
WHERE NOT EXISTS (SELECT 1 FROM cidade c WHERE c.codigomunicipio = n.codigomunicipio);
INSERT INTO cidade (nomecidade, uf, codigomunicipio)
SELECT 'MUNICIPIO DEMONSTRACAO ' || lpad(g::text, 2, '0'), 'PR', 4100000 + g FROM generate_series(1, 50) g;

INSERT INTO relatorio (codrelatorio, nomerelatorio, modulo, orientacao, tamanhofonte, zebrado)
VALUES (1, 'Cidades [por nome]', 'Cidade', 'Retrato', 10, true);
SELECT setval('relatorio_codrelatorio_seq', 1);
INSERT INTO relatoriocampo (codrelatorio, campo, caption, posicao, visivel, largura, totalizar, tipocampo,
                            alinhamento, formula, formato) VALUES
  (1, 'codcidade', 'Código', 0, true, 60, false, 'TIntegerField', 'Direita', '', 'Nenhuma'),
  (1, 'nomecidade', 'Cidade', 1, true, 260, false, 'TStringField', 'Esquerda', '', 'Nenhuma'),
  (1, 'uf', 'UF', 2, true, 40, false, 'TStringField', 'Centralizado', '', 'Nenhuma'),
  (1, 'codigomunicipio', 'Código IBGE', 3, true, 110, true, 'TIntegerField', 'Direita', '', 'Nenhuma'),
  (1, 'exterior', 'Exterior', 4, true, 60, false, 'TBooleanField', 'Centralizado', '', 'Nenhuma'),
  (1, '', 'IBGE / 1000', 5, true, 110, false, 'Calculado', 'Direita', ' "Código IBGE" / 1000 ', '2 Casas Decimais'),
  (1, '', 'Saldo', 6, true, 90, false, 'Calculado', 'Direita', ' "Código" * -1250 ', 'R$ 2 Casas Decimais');
INSERT INTO relatoriofiltro (codrelatorio, filtro, campo, caption, valorpadrao, tipocampo)
VALUES (1, 'Diferente', 'uf', 'UF', 'RJ', 'TStringField');
INSERT INTO relatorioordenacao (codrelatorio, campo, caption, decrescente, posicao)
VALUES (1, 'nomecidade', 'Cidade', false, 0);
