-- Turnstile address of the demo: the simulator on this machine. Applied on
-- top of base_migrada.sql, whose schema history created configuracao2 and its
-- one row.
UPDATE configuracao2 SET torvex_ip = '127.0.0.1', torvex_porta = :porta_catraca;
