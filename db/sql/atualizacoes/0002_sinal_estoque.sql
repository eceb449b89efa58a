-- Stock lines made before SINALSALDO and SINALGRADE existed: the line's trigger works out both
-- from its movement and note kind whenever the line is written.
UPDATE ENS_ITENSMOVIMENTO SET SINALSALDO = SINALSALDO;
