-- Delivery instructions: instruction texts and their links to a sender
-- (or every sender) and a consignee address.

CREATE SEQUENCE consignelivraison_numero;
CREATE SEQUENCE cle_consignelivraison;
CREATE TABLE consignelivraison (
    id           integer PRIMARY KEY DEFAULT nextval('cle_consignelivraison'),
    numero       integer NOT NULL UNIQUE DEFAULT nextval('consignelivraison_numero'),
    description  text NOT NULL
);
ALTER SEQUENCE cle_consignelivraison OWNED BY consignelivraison.id;
ALTER SEQUENCE consignelivraison_numero OWNED BY consignelivraison.numero;

-- One link per sender and consignee address; a NULL sender stands for
-- every sender. An instruction text still in use cannot be deleted.
CREATE SEQUENCE cle_consigneexpediteurdestinataire;
CREATE TABLE consigneexpediteurdestinataire (
    id                   integer PRIMARY KEY DEFAULT nextval('cle_consigneexpediteurdestinataire'),
    idconsignelivraison  integer NOT NULL REFERENCES consignelivraison(id),
    idexpediteur         integer REFERENCES expediteur(idtiers) ON DELETE CASCADE,
    idadresse            integer NOT NULL REFERENCES adressestatique(id),
    autorisationdepose   boolean NOT NULL DEFAULT false,
    cle                  boolean NOT NULL DEFAULT false,
    CONSTRAINT consigneexpediteurdestinataire_lien_key UNIQUE NULLS NOT DISTINCT (idexpediteur, idadresse)
);
ALTER SEQUENCE cle_consigneexpediteurdestinataire OWNED BY consigneexpediteurdestinataire.id;
CREATE INDEX consigneexpediteurdestinataire_idconsignelivraison
    ON consigneexpediteurdestinataire (idconsignelivraison);

-- Links every sender of the first array (a NULL element: every sender) to
-- every address of the second, with the given text and flags. An existing
-- link of the same sender and address takes the new text and flags.
CREATE PROCEDURE insere_consigneexpediteurdestinataire(idexpediteurs integer[], idadresses integer[],
                                                       idconsignelivraison integer,
                                                       autorisationdepose boolean, cle boolean)
    LANGUAGE plpgsql
    SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
BEGIN
    INSERT INTO consigneexpediteurdestinataire
           (idconsignelivraison, idexpediteur, idadresse, autorisationdepose, cle)
    SELECT DISTINCT insere_consigneexpediteurdestinataire.idconsignelivraison, e.idexp, a.idadr,
           insere_consigneexpediteurdestinataire.autorisationdepose,
           insere_consigneexpediteurdestinataire.cle
      FROM unnest(insere_consigneexpediteurdestinataire.idexpediteurs) AS e(idexp)
     CROSS JOIN unnest(insere_consigneexpediteurdestinataire.idadresses) AS a(idadr)
    ON CONFLICT ON CONSTRAINT consigneexpediteurdestinataire_lien_key DO UPDATE
       SET idconsignelivraison = EXCLUDED.idconsignelivraison,
           autorisationdepose = EXCLUDED.autorisationdepose,
           cle = EXCLUDED.cle;
END;
$$;
