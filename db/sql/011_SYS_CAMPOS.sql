-- Fields the users declared required, per window (the window's object name and the control's
-- name): the right button on a data field switches it in or out, for users with the profile
-- register's right; every workstation counts them on saving.

CREATE TABLE SYS_CAMPOREQUERIDO (
  FORMULARIO  VARCHAR(60) NOT NULL,
  CAMPO       VARCHAR(60) NOT NULL,
  CONSTRAINT PK_SYS_CAMPOREQUERIDO PRIMARY KEY (FORMULARIO, CAMPO)
);
