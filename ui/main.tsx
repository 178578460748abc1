import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './views/App';
import { dashboardStore } from './state/store';
import { monitorClient } from './api/monitorClient';
import { loadDashboardWhenKeyKnown } from './views/dashboard/earlyDashboardLoad';
import './theme/theme.css';
import './theme/trust.css';
import './theme/crawlers.css';

// The active site's key is asked for before anything is drawn, and its
// figures as soon as the key is back: the request no longer waits for the
// first drawing and the keychain's round trip one after the other.
void dashboardStore.restoreKeys();
loadDashboardWhenKeyKnown(dashboardStore, monitorClient);

// The page draws at once from the stored site list; keys and the check of the
// stored record follow in the background, and the views show what is pending.
createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
// After the first frame, so nothing of it (a large copy of the record coming
// back from the shell, say) comes before the first drawing.
requestAnimationFrame(() => setTimeout(() => void dashboardStore.start(), 0));
