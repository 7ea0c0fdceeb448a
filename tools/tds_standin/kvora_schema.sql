-- Tables of the retail database that the program reads and writes, with the keys the stand-in enforces.
CREATE TABLE piece (
  GP_NATUREPIECEG varchar(3) NOT NULL,
  GP_SOUCHE varchar(6) NOT NULL,
  GP_NUMERO int NOT NULL,
  GP_INDICEG int NOT NULL DEFAULT 0,
  GP_REFINTERNE varchar(35),
  GP_TYPECOMPTA varchar(3),
  GP_ETABLISSEMENT varchar(6),
  PRIMARY KEY (GP_NATUREPIECEG, GP_SOUCHE, GP_NUMERO, GP_INDICEG)
);
-- The note insert finds its documents by reference, then each document's note by series and number: without these
-- every insert would read both tables whole.
CREATE INDEX piece_refinterne ON piece (GP_REFINTERNE);
CREATE TABLE LIGNE (
  GL_ETABLISSEMENT varchar(6),
  GL_SOUCHE varchar(6) NOT NULL,
  GL_NUMERO int NOT NULL,
  GL_NUMLIGNE int NOT NULL,
  GL_QTERESTE numeric(19, 4),
  PRIMARY KEY (GL_SOUCHE, GL_NUMERO, GL_NUMLIGNE)
);
CREATE TABLE MPIECEOLE (
  MBP_NATUREPIECEG varchar(3) NOT NULL,
  MBP_SOUCHE varchar(6) NOT NULL,
  MBP_NUMERO int NOT NULL,
  MBP_INDICEG int NOT NULL,
  MBP_QUALIFIANTOLE varchar(3) NOT NULL,
  MBP_BLOCNOTE nvarchar(max),
  PRIMARY KEY (MBP_NATUREPIECEG, MBP_SOUCHE, MBP_NUMERO, MBP_INDICEG, MBP_QUALIFIANTOLE)
);
CREATE INDEX mpieceole_document ON MPIECEOLE (MBP_SOUCHE, MBP_NUMERO);
CREATE TABLE ETABLISS (
  ET_ETABLISSEMENT nvarchar(6) NOT NULL PRIMARY KEY,
  ET_LIBELLE nvarchar(35)
);
CREATE TABLE MJOURSCAISSEOLE (
  MBJ_CAISSE varchar(6) NOT NULL,
  MBJ_QUALIFIANTOLE varchar(3) NOT NULL,
  MBJ_NUMZCAISSE int NOT NULL,
  MBJ_BLOCNOTE nvarchar(max),
  PRIMARY KEY (MBJ_CAISSE, MBJ_QUALIFIANTOLE, MBJ_NUMZCAISSE)
);
