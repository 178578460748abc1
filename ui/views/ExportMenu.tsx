import { ChevronDown, Download } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useMenuDismiss } from './useMenuDismiss';
import { saveFile, saveStreamed, type WriteText } from '../bridge/saveFile';

/** A file's content: CSV text or image bytes, with what the user should know of it (where a bounded export stopped). */
export type ExportContent = string | Uint8Array | { data: string | Uint8Array; note: string };

interface ExportEntry {
  label: string;
  /** The suggested file name, e.g. from `exportFileName`. */
  fileName: () => string;
}

/** One entry of a card's "Exporter" menu: a file built whole, or one written as it is built (too big to hold). */
export type ExportItem =
  | (ExportEntry & { content: () => ExportContent | Promise<ExportContent> })
  | (ExportEntry & {
      /** Writes the file piece by piece once the user has chosen where; resolves with where a bounded export stopped, or null. */
      stream: (write: WriteText) => Promise<string | null>;
    });

type Status = { tone: 'done' | 'error'; text: string; title?: string; lasting?: boolean } | null;

interface Props {
  items: readonly ExportItem[];
  /** Nothing to export yet (no records loaded). */
  disabled?: boolean;
  /** Saves through the host; tests pass their own. */
  save?: (name: string, content: string | Uint8Array) => Promise<string | null>;
  saveStream?: typeof saveStreamed;
}

/**
 * The "Exporter" button of a card and its menu. The file goes through the
 * shell's save dialog; the card then says where it went, or why it did not.
 */
export function ExportMenu({ items, disabled = false, save = saveFile, saveStream = saveStreamed }: Props) {
  const [open, setOpen] = useState(false);
  const [busy, setBusy] = useState(false);
  const [status, setStatus] = useState<Status>(null);
  const root = useRef<HTMLDivElement>(null);

  // "Fichier enregistré" goes after a while; an error stays until the next try.
  useEffect(() => {
    if (status?.tone !== 'done' || status.lasting) return undefined;
    const timer = setTimeout(() => setStatus(null), 8000);
    return () => clearTimeout(timer);
  }, [status]);

  useMenuDismiss(open, useCallback(() => setOpen(false), []), root);

  const run = async (item: ExportItem) => {
    setOpen(false);
    setBusy(true);
    setStatus(null);
    try {
      const name = item.fileName();
      let note: string | null = null;
      let path: string | null;
      if ('stream' in item) {
        path = await saveStream(name, async (write) => {
          note = await item.stream(write);
        });
      } else {
        const content = await item.content();
        const built = typeof content === 'object' && 'data' in content ? content : { data: content, note: null };
        note = built.note;
        path = await save(name, built.data);
      }
      if (path !== null) {
        setStatus({ tone: 'done', text: note ? `Fichier enregistré\u202F: ${note}` : 'Fichier enregistré', title: path, lasting: note !== null });
      }
    } catch (error) {
      const reason = error instanceof Error && error.message ? error.message : 'erreur inconnue';
      setStatus({ tone: 'error', text: `Export impossible\u202F: ${reason}` });
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="export-menu" ref={root}>
      {status && (
        <span className={`export-status ${status.tone}`} role="status" title={status.title}>
          {status.text}
        </span>
      )}
      <button
        type="button"
        className="btn btn-secondary btn-export"
        aria-haspopup="menu"
        aria-expanded={open}
        disabled={disabled || busy || items.length === 0}
        onClick={() => setOpen((was) => !was)}
      >
        <Download size={14} />
        Exporter
        <ChevronDown size={14} />
      </button>
      {open && (
        <ul className="export-options" role="menu">
          {items.map((item) => (
            <li key={item.label} role="none">
              <button type="button" role="menuitem" className="export-option" onClick={() => void run(item)}>
                {item.label}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
