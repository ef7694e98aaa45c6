-- Invoicing: invoices, invoice lines (one per charge of a note) and the
-- procedures that keep the lines of a note. Amounts are integer
-- hundredths. Each call of a procedure is recorded, with its arguments,
-- like the other routines whose full work happens outside this database.

CREATE SEQUENCE facture.facture_id_seq;
CREATE TABLE facture.facture (
    id             integer PRIMARY KEY DEFAULT nextval('facture.facture_id_seq'),
    numero         varchar(20) NOT NULL,
    etat           text NOT NULL DEFAULT 'Brouillon' CHECK (etat IN ('Brouillon', 'Émise', 'Réglée')),
    idexpediteur   integer NOT NULL REFERENCES public.expediteur(idtiers),
    datecreation   timestamp NOT NULL DEFAULT now(),
    dateemission   timestamp
);
ALTER SEQUENCE facture.facture_id_seq OWNED BY facture.facture.id;
CREATE INDEX facture_idexpediteur ON facture.facture (idexpediteur);

-- A line without invoice is not invoiced yet. Lines outlive the deletion
-- of their note or invoice.
CREATE SEQUENCE facture.lignefacture_id_seq;
CREATE TABLE facture.lignefacture (
    id           integer PRIMARY KEY DEFAULT nextval('facture.lignefacture_id_seq'),
    idlv         integer REFERENCES public.lv(id) ON DELETE SET NULL,
    idfacture    integer REFERENCES facture.facture(id) ON DELETE SET NULL,
    reference    varchar(35) NOT NULL,
    libelle      varchar(100) NOT NULL DEFAULT '',
    quantite     integer NOT NULL DEFAULT 1,
    puht         bigint NOT NULL DEFAULT 0,
    tauxtva      numeric(5,2) NOT NULL DEFAULT 20.00,
    automatique  boolean NOT NULL DEFAULT false
);
ALTER SEQUENCE facture.lignefacture_id_seq OWNED BY facture.lignefacture.id;
CREATE INDEX lignefacture_idlv ON facture.lignefacture (idlv);
CREATE INDEX lignefacture_idfacture ON facture.lignefacture (idfacture);

-- Refuses a change to a line that belongs to an invoice already issued.
CREATE FUNCTION facture.ligne_modifiable(idligne bigint) RETURNS boolean
    LANGUAGE sql STABLE
    SET search_path = facture, public, pg_temp
AS $$
    SELECT NOT EXISTS (SELECT 1
                         FROM facture.lignefacture lf
                         JOIN facture.facture f ON f.id = lf.idfacture
                        WHERE lf.id = ligne_modifiable.idligne
                          AND f.etat <> 'Brouillon');
$$;

-- Price line of a new note (value in hundredths).
CREATE PROCEDURE facture.insere_lignedefacture(idexpediteur bigint, idlv bigint, valeur bigint, libelle varchar)
    LANGUAGE plpgsql
    SET search_path = facture, public, pg_temp
AS $$
BEGIN
    PERFORM public.noteappel('facture.insere_lignedefacture',
        concat_ws(' ', COALESCE(insere_lignedefacture.idexpediteur::text, 'NULL'),
                  COALESCE(insere_lignedefacture.idlv::text, 'NULL'),
                  COALESCE(insere_lignedefacture.valeur::text, 'NULL'),
                  COALESCE(insere_lignedefacture.libelle, 'NULL')));
    IF NOT EXISTS (SELECT 1 FROM public.lv l
                    WHERE l.id = insere_lignedefacture.idlv
                      AND l.idexpediteur = insere_lignedefacture.idexpediteur) THEN
        RAISE EXCEPTION 'La lettre de voiture % n''appartient pas à l''expéditeur %',
            insere_lignedefacture.idlv, insere_lignedefacture.idexpediteur;
    END IF;
    INSERT INTO facture.lignefacture (idlv, reference, libelle, quantite, puht, automatique)
    VALUES (insere_lignedefacture.idlv, 'TARIF',
            COALESCE(insere_lignedefacture.libelle, 'Transport'), 1,
            insere_lignedefacture.valeur, true);
END;
$$;

-- Adds a line to a note (unit price in hundredths).
CREATE PROCEDURE facture.insere_lignefacture(idlv bigint, reference varchar, libelle varchar,
                                             quantite integer, valeur bigint)
    LANGUAGE plpgsql
    SET search_path = facture, public, pg_temp
AS $$
BEGIN
    PERFORM public.noteappel('facture.insere_lignefacture',
        concat_ws(' ', COALESCE(insere_lignefacture.idlv::text, 'NULL'),
                  COALESCE(insere_lignefacture.reference, 'NULL'),
                  COALESCE(insere_lignefacture.libelle, 'NULL'),
                  COALESCE(insere_lignefacture.quantite::text, 'NULL'),
                  COALESCE(insere_lignefacture.valeur::text, 'NULL')));
    INSERT INTO facture.lignefacture (idlv, reference, libelle, quantite, puht)
    VALUES (insere_lignefacture.idlv, insere_lignefacture.reference,
            COALESCE(insere_lignefacture.libelle, ''), insere_lignefacture.quantite,
            insere_lignefacture.valeur);
END;
$$;

-- Changes a line of a note, unless it is on an invoice already issued.
CREATE PROCEDURE facture.modification_lignefacture(idlv bigint, id bigint, reference varchar, libelle varchar,
                                                   quantite integer, valeur bigint)
    LANGUAGE plpgsql
    SET search_path = facture, public, pg_temp
AS $$
BEGIN
    PERFORM public.noteappel('facture.modification_lignefacture',
        concat_ws(' ', COALESCE(modification_lignefacture.idlv::text, 'NULL'),
                  COALESCE(modification_lignefacture.id::text, 'NULL'),
                  COALESCE(modification_lignefacture.reference, 'NULL'),
                  COALESCE(modification_lignefacture.libelle, 'NULL'),
                  COALESCE(modification_lignefacture.quantite::text, 'NULL'),
                  COALESCE(modification_lignefacture.valeur::text, 'NULL')));
    IF NOT facture.ligne_modifiable(modification_lignefacture.id) THEN
        RAISE EXCEPTION 'Ligne déjà facturée';
    END IF;
    UPDATE facture.lignefacture lf
       SET reference = modification_lignefacture.reference,
           libelle = COALESCE(modification_lignefacture.libelle, ''),
           quantite = modification_lignefacture.quantite,
           puht = modification_lignefacture.valeur
     WHERE lf.id = modification_lignefacture.id
       AND lf.idlv = modification_lignefacture.idlv;
END;
$$;

-- Deletes lines given as (note id, line id) pairs; lines on an invoice
-- already issued are kept.
CREATE PROCEDURE facture.suppression_lignefacture(paires integer[])
    LANGUAGE plpgsql
    SET search_path = facture, public, pg_temp
AS $$
BEGIN
    PERFORM public.noteappel('facture.suppression_lignefacture', COALESCE(paires::text, 'NULL'));
    IF paires IS NULL OR cardinality(paires) = 0 THEN
        RETURN;
    END IF;
    IF array_ndims(paires) <> 2 OR array_length(paires, 2) <> 2 THEN
        RAISE EXCEPTION 'Paires (lettre de voiture, ligne) attendues : %', paires;
    END IF;
    DELETE FROM facture.lignefacture lf
     USING generate_subscripts(paires, 1) AS i
     WHERE lf.idlv = paires[i][1]
       AND lf.id = paires[i][2]
       AND facture.ligne_modifiable(lf.id);
END;
$$;
