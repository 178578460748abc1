import { FileText, RefreshCw, ShieldBan } from 'lucide-react';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { monitorClient } from '../../api/monitorClient';
import type { RobotsAction, RobotsBot, RobotsRecord } from '../../api/robots';
import { PURPOSES } from '../../api/trust';
import { truncateForDisplay } from '../../format';
import { dashboardStore, useDashboardStore } from '../../state/store';
import type { Site } from '../../state/site';
import { activeSiteOf } from '../activeSite';
import { askConfirmation } from '../dialog/confirm';
import { ChoiceSelect } from '../ChoiceSelect';
import { ErrorAlert } from '../ErrorAlert';
import { ReloadButton } from '../header/ReloadButton';
import { SiteBadge } from '../header/SiteBadge';
import { NoSiteSelected } from '../NoSiteSelected';
import { rangeText } from '../rangeText';
import { PURPOSE_LABELS } from '../trust/trustTexts';
import { CATEGORY_CHOICES } from '../visits/visitFilter';
import { aiTrainingQuestion, aiTrainingTargets, changeQuestion, FILE_HINT, REMOTE_OFF_HINT, RULE_LABELS } from './robotsChanges';
import { createRobotsLoader } from './robotsLoader';
import { RobotsTable } from './RobotsTable';
import { RobotsText } from './RobotsText';

const NOT_PUBLISHED = 'Ce site ne publie pas encore ce que dit son robots.txt\u202F: mettez à jour l’extension Crawlwatch Monitor.';

const PURPOSE_CHOICES = PURPOSES.map((key) => [key, PURPOSE_LABELS[key]] as const);

/**
 * What the active site's robots.txt says to each crawler, whether each
 * obeyed over the dashboard's range, and the owner's rules, changed from
 * here where the site allows it. Another site starts the view afresh;
 * `selectedBot` is marked at first.
 */
export function RobotsView({ selectedBot = null }: { selectedBot?: string | null }) {
  const site = useDashboardStore(activeSiteOf);
  const keyWaiting = useDashboardStore((state) => state.activeSiteId !== null && state.keyStates[state.activeSiteId] !== undefined);
  if (!site) return <NoSiteSelected Icon={FileText} hint="Ajoutez un site dans les paramètres pour commencer." />;
  return <RobotsPage key={site.id} site={site} ready={!keyWaiting} initialBot={selectedBot} />;
}

function RobotsPage({ site, ready, initialBot }: { site: Site; ready: boolean; initialBot: string | null }) {
  // The dashboard's range, so that « hors règles » opens the explorer on the same days.
  const range = useDashboardStore((state) => state.dateRange);
  const loader = useMemo(() => createRobotsLoader(monitorClient), []);
  const [record, setRecord] = useState<RobotsRecord | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [loading, setLoading] = useState(false);
  const [busy, setBusy] = useState(false);
  // The site's own words when it refused a change from here (403); the buttons stay off after it.
  const [remoteOff, setRemoteOff] = useState<string | null>(null);
  const [done, setDone] = useState<string | null>(null);
  // A bot's page opens the view with that bot's row and lines marked.
  const [selected, setSelected] = useState<string | null>(initialBot);
  const [category, setCategory] = useState('');
  const [purpose, setPurpose] = useState('');

  /** The site as it stands now: its key may have come back from the keychain since the view was drawn. */
  const current = useCallback(() => {
    const now = activeSiteOf(dashboardStore.getState());
    return now && now.id === site.id ? now : null;
  }, [site.id]);

  const load = useCallback(() => {
    const now = current();
    if (!now) return;
    setLoading(true);
    setError(null);
    void loader.load(now, range).then((outcome) => {
      if (outcome === null) return;
      setLoading(false);
      if ('record' in outcome) setRecord(outcome.record);
      // A plugin from before robots.txt has no such route.
      else setError(outcome.status === 404 ? NOT_PUBLISHED : outcome.error);
    });
  }, [current, loader, range]);

  useEffect(() => {
    if (ready) load();
  }, [ready, load]);

  /** Sends the changes one after the other; stops at the first refusal. The last answer is the robots.txt now served. */
  const apply = async (changes: ReadonlyArray<{ bot: RobotsBot; action: RobotsAction }>, said: string): Promise<void> => {
    const now = current();
    if (!now || changes.length === 0) return;
    setBusy(true);
    setError(null);
    setDone(null);
    for (const { bot, action } of changes) {
      const outcome = await loader.change(now, bot.token, action, range);
      if (outcome === null) break;
      if ('error' in outcome) {
        if (outcome.status === 403) setRemoteOff(outcome.error);
        else setError(outcome.error);
        setBusy(false);
        return;
      }
      setRecord(outcome.record);
    }
    setBusy(false);
    setDone(said);
  };

  const change = async (bot: RobotsBot, action: RobotsAction): Promise<void> => {
    if (!(await askConfirmation(changeQuestion(bot, action)))) return;
    setSelected(bot.bot_name);
    const name = truncateForDisplay(bot.bot_name, 60);
    const now = action === 'clear' ? 'sans règle du tableau de bord' : RULE_LABELS[action].toLowerCase();
    await apply([{ bot, action }], `${name}\u202F: ${now}. Le robots.txt ci-dessous est celui que le site sert désormais.`);
  };

  const blockAiTraining = async (): Promise<void> => {
    if (!record) return;
    const targets = aiTrainingTargets(record.bots);
    if (!(await askConfirmation(aiTrainingQuestion(targets, record.bots)))) return;
    setSelected(targets[0]?.bot_name ?? null);
    await apply(
      targets.map((bot) => ({ bot, action: 'block' as const })),
      'Les robots d’entraînement des IA sont bloqués. Le robots.txt ci-dessous est celui que le site sert désormais.',
    );
  };

  const bots = useMemo(
    () => (record?.bots ?? []).filter((bot) => (category === '' || bot.category === category) && (purpose === '' || bot.purpose === purpose)),
    [record, category, purpose],
  );
  const selectedBot = record?.bots.find((bot) => bot.bot_name === selected) ?? null;
  const file = record !== null && !record.editable;
  const trainingTargets = record ? aiTrainingTargets(record.bots) : [];
  const limits = { remoteOff: remoteOff === null ? null : REMOTE_OFF_HINT, file, busy };
  const trainingBlocked = remoteOff !== null ? REMOTE_OFF_HINT : file ? FILE_HINT : trainingTargets.length === 0 ? 'Aucun robot d’entraînement d’IA n’est autorisé.' : null;

  return (
    <div className="dashboard robots-page">
      <header className="dashboard-header">
        <div className="header-title">
          <h1>Robots.txt</h1>
          <SiteBadge site={site} />
          <span className="header-range">{rangeText(range.start, range.end)}</span>
        </div>
        <div className="header-actions">
          <ReloadButton loading={loading} disabled={busy} onReload={load} />
        </div>
      </header>

      <ErrorAlert message={error} />
      {remoteOff !== null && (
        <div className="alert alert-info robots-remote-off" role="status">
          <span>
            {truncateForDisplay(remoteOff, 400)}
            <br />
            {REMOTE_OFF_HINT}
          </span>
        </div>
      )}
      {done !== null && (
        <div className="alert alert-info" role="status">
          {done}
        </div>
      )}
      {!ready && (
        <div className="alert alert-info" role="status">
          {'La clé de ce site est attendue du trousseau\u202F; le robots.txt s’affichera dès son arrivée.'}
        </div>
      )}

      <div className="visit-filters robots-filters" role="group" aria-label="Filtres des robots">
        <ChoiceSelect label="Catégorie" allLabel="Toutes" choices={CATEGORY_CHOICES} value={category} onChange={setCategory} />
        <ChoiceSelect label="Usage" allLabel="Tous" choices={PURPOSE_CHOICES} value={purpose} onChange={setPurpose} />
        <button
          type="button"
          className="btn btn-secondary robots-ai-training"
          disabled={record === null || busy || trainingBlocked !== null}
          title={trainingBlocked ?? 'Bloque les robots qui collectent des pages pour entraîner des IA, garde la recherche par IA et les assistants'}
          onClick={() => void blockAiTraining()}
        >
          <ShieldBan size={16} />
          Bloquer l’entraînement des IA
        </button>
      </div>

      {file && <p className="robots-file-note">{FILE_HINT}</p>}

      {record === null && loading && (
        <div className="figures-loading" role="status">
          <RefreshCw size={24} className="spinning" />
          <span>Chargement du robots.txt…</span>
        </div>
      )}
      {record !== null && (
        <div className="robots-layout">
          <div className="table-card">
            <div className={loading ? 'table-container is-loading' : 'table-container'}>
              <RobotsTable bots={bots} selected={selected} onSelect={(bot) => setSelected(bot.bot_name)} onChange={(bot, action) => void change(bot, action)} limits={limits} />
            </div>
          </div>
          <div className="table-card robots-text-card">
            <h3 className="card-title-text">{record.source === 'file' ? 'Fichier robots.txt du site' : 'robots.txt servi par WordPress'}</h3>
            <RobotsText
              content={record.content}
              token={selectedBot?.token ?? null}
              botName={selectedBot ? truncateForDisplay(selectedBot.bot_name, 60) : null}
            />
          </div>
        </div>
      )}
    </div>
  );
}
