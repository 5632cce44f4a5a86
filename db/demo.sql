-- Demo rows for scripts/demo, loaded after base.sql into the database "pavik".
-- :porta_catraca is the simulator's port (psql variable).

INSERT INTO cidade (nomecidade, uf, codigomunicipio, regiao) VALUES ('MARINGA', 'PR', 4115200, 'Sul'),
    ('LONDRINA', 'PR', 4113700, 'Sul'), ('CURITIBA', 'PR', 4106902, 'Sul'), ('ÁGUAS DE LINDÓIA', 'SP', 3500501, 'Sudeste'),
    ('BELÉM', 'PA', 1501402, 'Norte'), ('GOIÂNIA', 'GO', 5208707, 'Centro-Oeste'), ('RECIFE', 'PE', 2611606, 'Nordeste');
INSERT INTO regimetributario (nomeregime) VALUES ('SIMPLES NACIONAL');
INSERT INTO emitente (codcidade, codregime, razaosocial, nomefantasia, cnpjcpf, logradouro, numero, bairro, cep)
VALUES (1, 1, 'BAR E RESTAURANTE DEMONSTRACAO LTDA', 'BAR DEMO', '11.222.333/0001-81', 'AV BRASIL', '100', 'CENTRO', '87013-000');
INSERT INTO vcrtemitente (codemitente, crt) VALUES (1, 1);

INSERT INTO funcionario (nome, usuario, senha, administrador) VALUES ('OPERADOR DEMONSTRACAO', 'demo', 'demo', true);

INSERT INTO vendedor (nome) VALUES ('JOAO GARCOM');
INSERT INTO pedido (codvendedor, numpessoas, valortotalgeral, datahoraabertura) VALUES (1, 4, 152.30, now());
INSERT INTO mesa (nome, status, nomecliente) VALUES ('123', 'LIVRE', NULL);
INSERT INTO mesa (nome, status, nomecliente, codpedido) VALUES ('456', 'OCUPADA', 'CLIENTE DA COMANDA 456', 1);
INSERT INTO mesa (nome, status) VALUES ('789', 'LIVRE');
INSERT INTO mesa (nome, status) VALUES ('1000', 'FECHANDO');
UPDATE pedido SET codmesa = 2 WHERE codpedido = 1;
INSERT INTO mesa_total_pago (codpedido, totalpago) VALUES (1, 50);
